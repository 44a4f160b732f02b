// Compiled into every library that must not use widgets (see
// rez_forbid_widgets in RezLibrary.cmake): it fails when the library's
// include path or links reach Qt Widgets.

#if __has_include(<QWidget>) || defined(QT_WIDGETS_LIB)
#error "this library must not use Qt Widgets: a dependency hands on QtWidgets (link it PRIVATE, or move the code up a layer)"
#endif
