// Between the terminal console and the keyboard inside the platform layer: the console hands
// the terminal it opened to the keyboard, which reads keys from it from then on.
#pragma once

// The keyboard reads the terminal at `fd` through the key decoder (ESCDELAY read now).
void kbd_use_terminal(int fd);
