#pragma once
// The sounds the game plays, by id: a pack may carry any of them (docs/resource-pack.md); the game asks
// for each where its event happens, and one the pack lacks is simply not heard.
#include <array>
#include <cstdint>

namespace snd {

constexpr uint16_t ROCKET_FIRED = 27000;
constexpr uint16_t ENEMY_HIT = 27001;       // a rocket hits an enemy that takes more hits
constexpr uint16_t ENEMY_DESTROYED = 27002; // + the enemy's kind, 0 to 4
constexpr uint16_t CANNON_CHARGE = 27007;   // kind 4 starts its firing sequence
constexpr uint16_t CANNON_SHOT = 27008;     // kind 4 drops its bomb
constexpr uint16_t WALL_HIT = 27009;
constexpr uint16_t SHIP_HIT = 27010;     // a bomb hits the ship, which explodes
constexpr uint16_t CAPTION_STEP = 27011; // + the caption's step, 0 to 2
constexpr uint16_t LEVEL_CLEARED = 27014;
constexpr uint16_t SHIP_LOST = 27015;
constexpr uint16_t GAME_OVER = 27016;
constexpr uint16_t HIGH_SCORE = 27017;
constexpr uint16_t PAUSE = 27018;
constexpr uint16_t RESUME = 27019;
constexpr uint16_t PILOT_PICKED = 27020;
constexpr uint16_t START = 27021;

// Every id above, in order.
constexpr std::array<uint16_t, 22> ALL = {27000, 27001, 27002, 27003, 27004, 27005, 27006, 27007,
                                          27008, 27009, 27010, 27011, 27012, 27013, 27014, 27015,
                                          27016, 27017, 27018, 27019, 27020, 27021};

} // namespace snd
