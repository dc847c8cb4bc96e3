// An engine library that never moves: getmove hands the board back as it
// was. The match referee must score that as an illegal move.
extern "C" __attribute__((visibility("default"))) int getmove(int board[8][8], int color, double maxtime,
                                                              char* status, int* playnow, int info) {
    (void)board;
    (void)color;
    (void)maxtime;
    (void)playnow;
    (void)info;
    if (status != nullptr) status[0] = '\0';
    return 3;
}
