// kestrix: the KESTRIX control program.
#include "app/KestrixMain.h"

int main(int argc, char** argv)
{
    return KestrixMain(argc, argv);
}
