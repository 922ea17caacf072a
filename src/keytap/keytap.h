/* libkeytap: watches the capture key for Vemaris and reports each press to its main window.
 *
 * A press arrives as a ClientMessage (format 32) of type KEYTAP_MESSAGE on the window given to
 * HookStart: data32[0] (wParam) is KEYTAP_ALT_HELD when Alt was held, else 0; data32[1]
 * (lParam) is the virtual-key code of the key.
 * A key that another program already holds cannot be watched; each such key is reported once
 * per (re)grab as a ClientMessage of type KEYTAP_BUSY_MESSAGE: data32[0] is its virtual-key
 * code, data32[1] its hot-key flags (1 Shift, 2 Ctrl, 4 Alt, 8 extended).
 */
#ifndef VEMARIS_KEYTAP_H
#define VEMARIS_KEYTAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEYTAP_MESSAGE "vemaris_msg"
#define KEYTAP_BUSY_MESSAGE "vemaris_key_busy"
#define KEYTAP_ALT_HELD 0x12u

#define KEYTAP_API __attribute__((visibility("default")))

/* Chooses the key: mode 0 Print Screen; 1 the hot key (virtual-key code and hot-key flags);
 * 2 Print Screen alone or with Alt. When the hook runs, the new key is grabbed before the
 * call returns (it waits at most two seconds for the display).
 * Returns 1 for a known mode and (mode 1) a key of the virtual-key table, else 0; in that
 * case nothing is watched. */
KEYTAP_API int SetHotKey(int keyMode, uint16_t virtualKey, uint16_t modifiers);

/* Starts watching on a connection of its own; presses go to the X window `window`. The keys
 * are grabbed before the call returns (it waits at most two seconds for the display).
 * Returns 1 when running (also when already running), 0 without an X display. */
KEYTAP_API int HookStart(uint32_t window);

/* Releases the keys and ends the watch; no notification follows its return.
 * Returns 1 when a running hook was stopped. */
KEYTAP_API int HookEnd(void);

#ifdef __cplusplus
}
#endif

#endif
