/*
 * Gives names to the numeric ids of commands that code refers to directly, so that callers need
 * not repeat bare numbers. The constants are fixed at compile time and can serve as case labels,
 * and inline gives all source files that include the header one shared definition.
 */
#pragma once
// Command ids used by name in code; their texts and prompts are in
// resources/commands/commands.tsv.
namespace cmd {
// Values ascend and none occurs twice; keeping it so makes a clash easy to see when an id is
// added.
inline constexpr int kPageUp = 1060;
inline constexpr int kPageDown = 1062;
inline constexpr int kSectionBeginning = 32764;
inline constexpr int kPreviousSection = 32766;
inline constexpr int kNextSection = 32767;
inline constexpr int kFindBar = 32768;
inline constexpr int kFormatStaff = 32784;
inline constexpr int kPreviousSystem = 32790;
inline constexpr int kNextSystem = 32791;
inline constexpr int kPlayMidiFile = 32821;
inline constexpr int kImportMidiFile = 32822;
inline constexpr int kFullScreen = 32945;
inline constexpr int kOpenFacsimileImage = 33023;
inline constexpr int kFitFrame = 33061;
inline constexpr int kPageTexture = 33064;
inline constexpr int kOpenAbcFile = 33175;
inline constexpr int kRunTabProgram = 33191;
inline constexpr int kZoom75 = 33481; // 33481..33488: the zoom menu
// Both ends count: 33488 - 33481 + 1 = 8 ids, of which the six in between have no name here.
inline constexpr int kZoom800 = 33488;
inline constexpr int kViewXmlIndex = 33641;
inline constexpr int kEditMode = 33695;
inline constexpr int kResetMidiPlayerPath = 33956;
inline constexpr int kSaveAll = 34098;
inline constexpr int kViewPaperTexture = 34254;
inline constexpr int kExportPdf = 34300;
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kPrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kStatusBar = 59393;
} // namespace cmd
