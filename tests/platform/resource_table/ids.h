// Ids of the resource table test's script.
#pragma once

#define ID_ICON 201
#define ID_MENU 202
#define ID_FIRST 203
#define ID_SECOND 204
#define ID_TEXT 205
#define ID_ESCAPES 206
#define ID_MORE 207
#define ID_THIRD 208
