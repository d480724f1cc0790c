/* The floor of a whole run: a process that reads the three answer lines of the dialog from
   standard input, writes one line and ends. No run of plovek can cost less than this. */
#include <stdio.h>

int main(void) {
    char line[256];
    for (int i = 0; i < 3; ++i)
        if (!fgets(line, sizeof line, stdin)) return 1;
    puts("Stop - Program terminated.");
    return 0;
}
