// SPDX-License-Identifier: GPL-3.0-or-later
#include "cluster/cluster_search.hpp"

// Hands the command line to the cluster search and exits with its status.
int main(int argc, char* argv[]) {
    return quandrelle::runCluster(argc, argv);
}
