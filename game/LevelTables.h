#pragma once
// The level tables: the built-in levels, the candidate positions of generated levels and the buffer that
// keeps the last generated level. Global data of the library, one copy per process.
#include <cstdint>

// Built-in levels: ten records of kWaveRecordSize bytes. Record k (0-based) serves level k + 1 and,
// except the last, level k + 11. A record holds N, then N entries of three bytes (kind, x, y) in insertion
// order, then three wall bytes whose bits 0 to 19 name the wall blocks; the rest is zero.
constexpr int kWaveRecords = 10;
constexpr int kWaveRecordSize = 250;
extern const unsigned char waves[kWaveRecords][kWaveRecordSize];

// Candidate positions of generated levels, as unsigned 16-bit values: the count (60), then x and y of
// each position, six rows of ten, row by row.
constexpr int kRanposValues = 121;
extern const uint16_t ranpos[kRanposValues];

// The last generated level, as unsigned 16-bit values: its level number (0 at load, which matches no
// level), the enemy count M, then kind, x and y of each enemy. Written only by level generation; read
// back when the same level number is set up again.
constexpr int kLevelpufValues = 182;
constexpr int kMaxGeneratedEnemies = 60;
extern uint16_t levelpuf[kLevelpufValues];
