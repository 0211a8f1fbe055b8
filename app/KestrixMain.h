#pragma once

// The program kestrix, from its command line to its exit status.
int KestrixMain(int argc, char** argv);
