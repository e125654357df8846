/*
 * Builds the three-area test firmware by running srec_cat through the shell, and hands out the
 * SREC_CAT path it uses.
 */
#include "tests/support/SRecCat.h"

#include "tests/support/TempDir.h"

bool MakeThreeAreaFile(const std::string& path) {
  return RunShell(std::string(SREC_CAT) + " -generate 0xC000 0xC777 -random" +
                  " -generate 0xFD00 0xFD10 -random -generate 0xFF80 0x10500 -random -o " + path +
                  " -motorola -address-length=3 -obs=32") == 0;
}

const char* SRecCatPath() { return SREC_CAT; }
