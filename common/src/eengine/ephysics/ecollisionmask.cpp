/*
 * Saves, loads and prints a set of 32 collision categories held as the bits of one number.
 */
#include "eengine/ephysics/ecollisionmask.h"

#include <cstdio>

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

void eCollisionMask::Write(cWriteBlock& block) const { block.WriteU32(m_nBits); }

void eCollisionMask::Read(cReadBlock& block) { m_nBits = block.ReadU32(); }

void eCollisionMask::GetText(cTextWriter& text) const {
    if (m_nBits == 0) {
        text.Append("<none>");
        return;
    }
    const char* separator = "";
    for (int bit = 0; bit < 32; ++bit) {
        if (!(m_nBits & (1u << bit))) continue;
        char number[8];
        // Categories are printed counting from one, so bits 0 and 2 give "1, 3". The longest
        // piece, ", 32", takes five of the eight bytes with its terminator.
        std::snprintf(number, sizeof(number), "%s%d", separator, bit + 1);
        text.Append(number);
        separator = ", ";
    }
}
