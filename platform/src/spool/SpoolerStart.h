// What the print system does when it starts: jobs left incomplete by a
// process that ended while spooling them are deleted with their spool files,
// and temporary files of records that no process is writing are removed.
// Printer records are written through renamed temporary files, so they are
// whole whatever process ended when.
#pragma once

namespace tesnav::store {

// Once per process and stand-in root, before the first use of the spooler's
// stores.
void recoverAtStart();

// The jobs a process that ended left: those whose spool file no process
// holds open any more while their record says spooling, or says printed on
// a printer that keeps no printed jobs; defined with the jobs.
void removeIncompleteJobs();

}  // namespace tesnav::store
