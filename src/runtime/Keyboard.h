#pragma once
// The keyboard: one buffer of the keys typed, in order. An ordinary key is one code; a
// function, cursor, editing or Alt key is two codes, 0 and then its scan code.

// True when a code is waiting (or a Ctrl-Break has been
// recorded, which reads like a waiting key). Gives the platform time to keep its
// displays alive; never waits.
bool KeyPressed();

// Takes one code without echo, waiting (without spinning) if there is none. A recorded Ctrl-Break is acted on here and the program ends with 255.
char ReadKey();
