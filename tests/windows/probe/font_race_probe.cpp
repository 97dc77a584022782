// Adds the font file AFTED___.TTF of its working directory through the text renderer and removes it
// again, 100 times, while the test swaps the file for a FIFO and back; writes to font_race.txt how many
// rounds ran and how many registered. Exit code 0 when all rounds ran.
#include "text/text_renderer.h"

#include <cstdio>

int main() {
    TextRenderer text;
    int rounds = 0, registered = 0;
    for (; rounds < 100; ++rounds) {
        registered += text.AddFontFile("AFTED___.TTF") ? 1 : 0;
        text.RemoveFontFiles();
    }
    FILE* out = std::fopen("font_race.txt", "w");
    if (!out) {
        return 1;
    }
    std::fprintf(out, "%d %d\n", rounds, registered);
    std::fclose(out);
    return 0;
}
