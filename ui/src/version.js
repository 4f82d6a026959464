// The program's version, put in by the page's build from the project's
// configuration (CMakeLists.txt), where the core and the window take it too.
export const VERSION = __TORNIVEX_VERSION__;
