/*
 * Hands the shared library code the output device from the client's import copy.
 */
#include "Common/library/LibraryReport.h"
#include "Client/source/ClientImport.h"

TesIOutputDev* LibraryOutput() { return clientImport.out; }
