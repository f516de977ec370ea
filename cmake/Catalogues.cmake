# Run as a script (cmake -P) by the build: checks each language's catalogue
# po/LANG.po against the texts of the code and compiles it into the program.
#   SOURCE_DIR  the project's folder; SOURCES the files with texts, relative
#               to it, separated by "|"
#   LANGUAGES   the languages, separated by "|"
#   OUT_DIR     where the template, the compiled catalogues and OUTPUT go
#   OUTPUT      the generated C++ file with the catalogues' bytes
#   UPDATE      if set, only brings each catalogue up to date with the code
#               instead: new texts come in untranslated, unused ones go
# It fails, naming the texts, where the code has a text that a catalogue does
# not translate, where a catalogue holds a text the code no longer has, and
# where msgfmt --check finds a fault (a "%s" missing in a translation, ...).
string(REPLACE "|" ";" SOURCES "${SOURCES}")
string(REPLACE "|" ";" LANGUAGES "${LANGUAGES}")
find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)
find_program(MSGATTRIB msgattrib REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${ARGN}\n${out}${err}")
  endif()
endfunction()

# The entries of a catalogue that msgattrib picks with `option`.
function(entries po option result)
  execute_process(COMMAND ${MSGATTRIB} ${option} --no-wrap ${po}
    OUTPUT_VARIABLE picked RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "msgattrib ${option} ${po} failed")
  endif()
  set(${result} "${picked}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${OUT_DIR})
set(pot ${OUT_DIR}/dortelgpx.pot)
run(${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --no-wrap
  --add-comments=TRANSLATORS: --add-location=file --package-name=dortelgpx
  --directory=${SOURCE_DIR} --output=${pot} ${SOURCES})

if(UPDATE)
  foreach(language ${LANGUAGES})
    set(po ${SOURCE_DIR}/po/${language}.po)
    run(${MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching --add-location=file
      --no-wrap ${po} ${pot})
    run(${MSGATTRIB} --no-obsolete --no-wrap --output-file=${po} ${po})
    # Without the template's date, which would change the file at every update.
    file(READ ${po} text)
    string(REGEX REPLACE "\"(POT-Creation-Date|Report-Msgid-Bugs-To): [^\n]*\n" "" text "${text}")
    file(WRITE ${po} "${text}")
  endforeach()
  return()
endif()

set(code "// Generated from po/*.po by cmake/Catalogues.cmake: do not edit.\n")
string(APPEND code "#include \"runtime/Catalogue.h\"\n\nnamespace {\n")
set(table "")
foreach(language ${LANGUAGES})
  set(po ${SOURCE_DIR}/po/${language}.po)
  set(merged ${OUT_DIR}/${language}.merged.po)
  run(${MSGMERGE} --quiet --no-fuzzy-matching --add-location=file --output-file=${merged}
    ${po} ${pot})
  entries(${merged} --untranslated missing)
  entries(${merged} --only-obsolete unused)
  entries(${po} --only-fuzzy fuzzy)
  if(missing OR unused OR fuzzy)
    message(FATAL_ERROR "po/${language}.po does not match the code "
      "(cmake --build . --target update-po brings the new texts in):\n"
      "Texts without a translation:\n${missing}\n"
      "Translations no code uses:\n${unused}\nFuzzy translations:\n${fuzzy}")
  endif()
  set(mo ${OUT_DIR}/${language}.mo)
  run(${MSGFMT} --check --output-file=${mo} ${po})
  file(READ ${mo} bytes HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND code "const unsigned char ${language}[] = {\n${bytes}};\n")
  string(APPEND table "    {\"${language}\", ${language}, sizeof ${language}},\n")
endforeach()
string(APPEND code "} // namespace\n\n"
  "extern const CompiledCatalogue compiledCatalogues[] = {\n${table}};\n"
  "extern const size_t compiledCatalogueCount =\n"
  "    sizeof compiledCatalogues / sizeof compiledCatalogues[0];\n")
file(WRITE ${OUTPUT}.new "${code}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
