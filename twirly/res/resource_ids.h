/* Identifiers shared by twirly.rc and the program's code. Plain #defines of numbers only,
   so the resource compiler reads this file too. */
#ifndef RESOURCE_IDS_H
#define RESOURCE_IDS_H

/* The frame window's resources: its menu bar */
#define ID_RESOURCE 1

/* Menu commands; colour entry k is IDM_BACKGROUND + k and IDM_FOREGROUND + k */
#define IDM_NUMINC 1
#define IDM_ABOUT 2
#define IDM_EXIT 5
#define IDM_BACKGROUND 16
#define IDM_FOREGROUND 32

/* Dialog templates */
#define IDD_NUMINC 1
#define IDD_ABOUT 2

/* Entry fields of the drawing options dialog */
#define IDC_NUMBER 10
#define IDC_DIVISOR 11

#endif
