// The game's program: started in the game's folder (the one holding data1/).
#include "game/app/game_app.h"

int main(int argc, char** argv) { return VDR::RunGame(argc, argv); }
