// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quandrelle-mpi: the command line's search on a cluster, started by mpirun
// or a scheduler (srun), with the same options and the same lines.
//
// Rank 0 hands out the search's parts in order to the ranks as they ask for
// them, itself included, so that a faster node takes more; it alone writes,
// putting the parts' lines in order as they come back, to standard output
// or to a resumable file with its journal. Every rank sieves its parts on
// the cores it may use. Only the ranks' main threads speak MPI.

namespace quandrelle {

// The program: the exit status of the search, or of what the command line
// asked instead.
int runCluster(int argc, char* argv[]);

} // namespace quandrelle
