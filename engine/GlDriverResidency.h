// Keeps the loaded OpenGL driver in memory until the process ends, in builds
// checked by LeakSanitizer.
#pragma once

// Marks every loaded DRI driver as never to be unloaded. Mesa unloads its
// driver when the display closes; LeakSanitizer then reports the driver's own
// lost memory with no module name, which no suppression can match. With the
// driver kept, such reports name the driver and the system-library
// suppressions apply. Does nothing outside sanitizer builds.
void keepGlDriverResident();
