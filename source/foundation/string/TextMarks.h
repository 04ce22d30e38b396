// Marks a player's text for the catalogues without translating it, so that code below the language
// layer can hold English texts that the game translates where it shows them.
#pragma once

#define TranslateNoop(text) (text)
