// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDI_APP 1           // the application icon (the active notepad)
#define IDI_ACTIVE 2        // 32x32 notepad: the program is active
#define IDI_INACTIVE 3      // the same, struck through by a red cross
#define IDC_HAND_CURSOR 10  // hand cursor of the glyph buttons
// Older name of the same id; <windows.h> has its own IDC_HAND (the system's hand), which wins.
#ifndef IDC_HAND
#define IDC_HAND IDC_HAND_CURSOR
#endif
#define IDB_SPLASH_LOGO 20  // splash logo drawn on magenta (see-through)
#define IDB_SIDE_LEFT 21    // decorative side images of the main window
#define IDB_SIDE_RIGHT 22
// Pictures for the glyph buttons where Webdings/Wingdings are missing.
#define IDI_GLYPH_ACCEPT 40
#define IDI_GLYPH_CLOSE 41
#define IDI_GLYPH_PREFERENCES 42
#define IDI_GLYPH_ABOUT 43
#define IDI_GLYPH_LANGUAGE 44
#define IDI_GLYPH_PERSONAL 45
#define IDI_GLYPH_ON 46
#define IDI_GLYPH_OFF 47
#define IDI_GLYPH_SAVE 48
#define IDI_GLYPH_COPY 49
#define IDI_GLYPH_PLAY 50
#define IDI_GLYPH_PAUSE 51
// The about window: six animation frames on magenta (picAnim(0) to picAnim(5)) and the pictures
// of its five links.
#define IDB_ABOUT_ANIM0 60  // 60 to 65, in order
#define IDI_LINK_EMAIL 70
#define IDI_LINK_DONATE 71
#define IDB_LINK_CC 72
#define IDI_LINK_WINDOWS 73
#define IDI_LINK_WEB 74
#define IDR_MANIFEST 1        // RT_MANIFEST
#define IDR_MUSIC_MODULE 101  // RCDATA: the about window's music (tools/module/make-module.py)
