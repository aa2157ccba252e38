/* main.cpp - the entry point of the program zeq. */
#include "zeqmain.h"

int main(void)
{
    return ZeqMain();
}
