# What the Qt port needs before any target is made; the top-level CMakeLists.txt includes it.
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Test)
qt_standard_project_setup()
