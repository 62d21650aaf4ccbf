# Font sets for the tests that measure text, so that their outcome does not depend on the fonts
# of the machine that runs them. Each set is a fontconfig configuration of its own that sees only
# the given font files, with its own generic families and hinting:
#   chosen  - the faces install-deps brings: fonts-dejavu-core and fonts-liberation;
#   dejavu  - fonts-dejavu-core alone, the widest set a Debian desktop commonly has.
# korvane_pin_fonts(<test> <set>) points a test at one of them.

set(KORVANE_DEJAVU_CORE_FILES
    DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf
    DejaVuSerif.ttf DejaVuSerif-Bold.ttf)
set(KORVANE_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)
set(KORVANE_LIBERATION_DIR /usr/share/fonts/truetype/liberation)

function(korvane_font_set name)
    set(root ${CMAKE_BINARY_DIR}/fontsets/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/fonts ${root}/cache)
    foreach(font IN LISTS ARGN)
        if(NOT EXISTS ${font})
            message(FATAL_ERROR "The tests need the font ${font} (scripts/install-deps installs it)")
        endif()
        get_filename_component(file ${font} NAME)
        file(CREATE_LINK ${font} ${root}/fonts/${file} SYMBOLIC)
    endforeach()
    file(WRITE ${root}/fonts.conf "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>${root}/fonts</dir>
  <cachedir>${root}/cache</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target=\"font\">
    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>
    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>
    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>
    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>
  </match>
</fontconfig>
")
    set(KORVANE_FONTS_${name} ${root}/fonts.conf PARENT_SCOPE)
endfunction()

set(dejavu_core)
foreach(file IN LISTS KORVANE_DEJAVU_CORE_FILES)
    list(APPEND dejavu_core ${KORVANE_DEJAVU_DIR}/${file})
endforeach()
file(GLOB liberation ${KORVANE_LIBERATION_DIR}/Liberation*.ttf)
if(NOT liberation)
    message(FATAL_ERROR "The tests need fonts-liberation in ${KORVANE_LIBERATION_DIR}")
endif()
korvane_font_set(dejavu ${dejavu_core})
korvane_font_set(chosen ${dejavu_core} ${liberation})

# Adds FONTCONFIG_FILE for the set to the test's environment (keeping what it has).
function(korvane_pin_fonts test set)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "FONTCONFIG_FILE=${KORVANE_FONTS_${set}}")
endfunction()
