#pragma once

#include <QString>

// The options in force: read from the settings store and written back by
// OptionsStore (options/OptionsStore.h). Each program fills g_Options at its
// start: the window program through the options window's GetOptions (read
// again by the main window's load and by OK), quorvane-convert as it checks
// its settings. The windows and the command line read it; code below them
// takes the values it needs as parameters. Flags are true when the stored
// value is non-zero; colours are system colour values (red in the low
// byte).
struct OptionsRecord
{
    // General
    bool bCloseAddWindow = false;
    bool bDisplaySplash = false;
    long lPlayerMode = 0; // 1 = system media player, 0 = built-in player
    bool bOpenAddMenu = false;
    QString sItemsListsFolder;
    bool bDisplayPlayer = false;
    bool bDisplayGridLines = false;
    bool bDisplayGridHotTrack = false;
    bool bDisplayTitle = false;
    qint64 lAppColor = 0;
    qint64 lFontColor = 0;
    long lWidth = 0;  // twips
    long lHeight = 0; // twips
    // Events
    bool bOpenDestFolder = false;
    bool bTurnOffComputer = false;
    bool bPlaySound = false;
    QString sSoundFile;
    bool bNoticeApp = false;
    QString sNoticeApp;
    // IDv Tags
    QString sTagTitle;
    QString sTagAuthor;
    QString sTagComment;
};

extern OptionsRecord g_Options;

// Main window size used when none is stored (twips).
constexpr long kDefaultMainWidth = 14205;
constexpr long kDefaultMainHeight = 7935;
