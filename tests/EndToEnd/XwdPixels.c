/* Reads pixels of an X window dump (xwd, 24 or 32 bits a pixel) and prints each point's colour as
   RRGGBB, one a line ("outside" for a point off the image). Reads only the header and the pixels
   asked for: the end-to-end runs look at a window's dump many times while they wait, and on a
   loaded machine starting an interpreter for each look cost seconds.
   Usage: XwdPixels FILE X Y [X Y ...] */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint32_t BigEndian(const unsigned char* bytes) {
    return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
}

static uint32_t Channel(uint32_t value, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        value >>= 1;
    }
    return value & mask;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        fprintf(stderr, "usage: %s FILE X Y [X Y ...]\n", argv[0]);
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    unsigned char header[100];
    if (file == NULL || fread(header, 1, sizeof header, file) != sizeof header) {
        fprintf(stderr, "%s: cannot read the dump %s\n", argv[0], argv[1]);
        return 1;
    }
    uint32_t fields[25];
    for (int i = 0; i < 25; ++i) {
        fields[i] = BigEndian(header + 4 * i);
    }
    const uint32_t headerSize = fields[0], width = fields[4], height = fields[5];
    const uint32_t byteOrder = fields[7], bitsPerPixel = fields[11], bytesPerLine = fields[12];
    const uint32_t redMask = fields[14], greenMask = fields[15], blueMask = fields[16];
    const uint32_t colourCount = fields[19];
    const uint64_t offset = (uint64_t)headerSize + (uint64_t)colourCount * 12;
    const uint32_t step = bitsPerPixel / 8;
    if (step == 0 || step > 4) {
        fprintf(stderr, "%s: %u bits a pixel\n", argv[0], bitsPerPixel);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const long x = strtol(argv[i], NULL, 10), y = strtol(argv[i + 1], NULL, 10);
        if (x < 0 || y < 0 || (uint32_t)x >= width || (uint32_t)y >= height) {
            puts("outside");
            continue;
        }
        unsigned char raw[4] = {0, 0, 0, 0};
        const uint64_t at = offset + (uint64_t)y * bytesPerLine + (uint64_t)x * step;
        if (fseeko(file, (off_t)at, SEEK_SET) != 0 || fread(raw, 1, step, file) != step) {
            fprintf(stderr, "%s: the dump %s ends early\n", argv[0], argv[1]);
            return 1;
        }
        uint32_t value = 0;
        for (uint32_t b = 0; b < 4; ++b) {
            value |= (uint32_t)raw[b] << (byteOrder == 0 ? 8 * b : 8 * (3 - b));
        }
        printf("%02X%02X%02X\n", Channel(value, redMask), Channel(value, greenMask),
               Channel(value, blueMask));
    }
    fclose(file);
    return 0;
}
