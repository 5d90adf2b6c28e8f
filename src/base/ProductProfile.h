#pragma once

#include <QString>

// The product profile: the constants that name the product and switch its
// tools on or off. Assigned once by SetProductProfile before anything else
// runs; tests may set a flag afterwards to exercise a tool that this product
// does not offer.

extern QString g_sAppName;
extern QString g_sAppCompany;
extern QString g_sAppVersion;
extern QString g_sAppFullVersion;
extern QString g_sBackColor;
extern QString g_sPicMain;
extern QString g_sPicBottom;
extern QString g_sPicToolbar;
extern QString g_sPicTitle;

extern qint32 g_lConverter;
extern qint32 g_lJoiner;
extern qint32 g_lSplitter;
extern qint32 g_lCameraCapture;
extern qint32 g_lAudioRecorder;
extern qint32 g_lAudioBurner;
extern qint32 g_lAvsCreator;
extern qint32 g_lNotes;
extern qint32 g_lSmallToolbar;
extern qint32 g_lListsTree;

// True once the user has confirmed the exit question.
extern bool g_bExiting;

// Assigns every constant above, sets the process title to the application
// title and fills the output formats table. The default profile offers the
// converter, the audio recorder, the effects script creator and the notes;
// QUORVANE_PROFILE=full at start selects the profile that offers every tool
// (joiner, splitter, camera, disc burner and the lists tree as well).
void SetProductProfile();

// True when the environment asks for the full profile (QUORVANE_PROFILE is
// exactly "full").
bool FullProfileRequested();
// Sets every tool flag to its "present" value: joiner, splitter, camera
// capture, disc burner and the lists tree.
void SetFullToolFlags();

// The product name, one blank and the version ("Quorvane 1.0").
QString ApplicationTitle();

// The registry key path of the product below the machine root.
QString ProductKeyPath();
