#pragma once

// The OpenMP runtime's thread limits of this process.
int openMPMaxThreadCount();
int openMPProcessorCount();
// A hint: later parallel regions use at most count threads.
void setOpenMPMaxThreadCount(int count);
