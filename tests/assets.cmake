# Tests of the compiled-in assets (cmake/VokrintaAssets.cmake) and of
# vcl::registerEmbeddedFonts. Included from tests/CMakeLists.txt.

qt_add_executable(assets_test "${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp")
target_link_libraries(assets_test PRIVATE vokrinta_assets vokrinta_vcl Qt6::Gui Qt6::Test vokrinta_warnings)

# A resource bundle holding a file that is not a font, loaded at run time by
# the test of the failure path.
set(_at_dir "${CMAKE_CURRENT_BINARY_DIR}/assets_test_data")
file(WRITE "${_at_dir}/not-a-font.ttf" "This file is not a font.\n")
file(WRITE "${_at_dir}/broken_font.qrc"
    "<RCC><qresource prefix=\"/fonts\"><file>not-a-font.ttf</file></qresource></RCC>\n")
qt_add_binary_resources(assets_test_broken_font "${_at_dir}/broken_font.qrc"
    DESTINATION "${_at_dir}/broken_font.rcc")
add_dependencies(assets_test assets_test_broken_font)
target_compile_definitions(assets_test PRIVATE
    VOKRINTA_TEST_BROKEN_FONT_RCC="${_at_dir}/broken_font.rcc")

add_test(NAME assets_test COMMAND assets_test)
set_tests_properties(assets_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
