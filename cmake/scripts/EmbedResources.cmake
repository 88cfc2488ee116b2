# Writes BinaryData.h and BinaryData.cpp: one byte array per file, the parallel lists of resource
# names and original file names, and the two lookups by resource name.
#   cmake -DOUTPUT_DIR=<dir> -DRESOURCES=<file>|<file>|... -P EmbedResources.cmake
string(REPLACE "|" ";" files "${RESOURCES}")

set(declarations "")
set(arrays "")
set(names "")
set(filenames "")
set(cases "")
set(count 0)

foreach(file IN LISTS files)
    get_filename_component(filename "${file}" NAME)
    string(MAKE_C_IDENTIFIER "${filename}" name)   # "DMSans.ttf" -> DMSans_ttf
    file(SIZE "${file}" size)

    # The bytes as hex literals, 32 to a line.
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hexlength)
    set(bytes "")
    set(offset 0)
    while(offset LESS hexlength)
        string(SUBSTRING "${hex}" ${offset} 64 line)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
        string(APPEND bytes "${line}\n")
        math(EXPR offset "${offset} + 64")
    endwhile()

    # The lookup key: hash = hash * 31 + byte over the name, each byte taken as signed and
    # sign-extended, modulo 2^32.
    string(HEX "${name}" namehex)
    string(LENGTH "${namehex}" hexlength)
    set(hash 0)
    set(i 0)
    while(i LESS hexlength)
        string(SUBSTRING "${namehex}" ${i} 2 pair)
        math(EXPR byte "0x${pair}")
        if(byte GREATER_EQUAL 128)
            math(EXPR byte "${byte} - 256")
        endif()
        math(EXPR hash "(${hash} * 31 + ${byte}) & 0xFFFFFFFF")
        math(EXPR i "${i} + 2")
    endwhile()
    math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)

    string(APPEND declarations "    extern const char*   ${name};\n    const int            ${name}Size = ${size};\n\n")
    string(APPEND arrays "// ${filename}\nstatic const unsigned char ${name}Data[] =\n{\n${bytes}\n};\nconst char* ${name} = (const char*) ${name}Data;\n\n")
    string(APPEND names "    \"${name}\",\n")
    string(APPEND filenames "    \"${filename}\",\n")
    string(APPEND cases "        case ${hash}u: dataSizeInBytes = ${size}; return ${name};\n")
    math(EXPR count "${count} + 1")
endforeach()

file(WRITE "${OUTPUT_DIR}/BinaryData.h" "// Generated from the files in Resources/ by cmake/scripts/EmbedResources.cmake; do not edit.
#pragma once

namespace BinaryData
{
${declarations}    // Number of entries in namedResourceList and originalFilenames.
    const int namedResourceListSize = ${count};

    // The resource names (file name with every non-alphanumeric character made an underscore).
    extern const char* namedResourceList[];

    // The original file names, in the same order.
    extern const char* originalFilenames[];

    // The data and size of the named resource, or null with a size of 0 if there is none.
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    // The original file name of the named resource, or null if there is none.
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")

file(WRITE "${OUTPUT_DIR}/BinaryData.cpp" "// Generated from the files in Resources/ by cmake/scripts/EmbedResources.cmake; do not edit.
#include \"BinaryData.h\"

#include <cstring>

namespace BinaryData
{
${arrays}const char* namedResourceList[] =
{
${names}};

const char* originalFilenames[] =
{
${filenames}};

// Only the hash of the name is compared, never its characters.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    unsigned int hash = 0;

    if (resourceNameUTF8 != nullptr)
        for (auto* c = resourceNameUTF8; *c != 0; ++c)
            hash = 31 * hash + (unsigned int) (signed char) *c;

    switch (hash)
    {
${cases}        default: break;
    }

    dataSizeInBytes = 0;
    return nullptr;
}

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    // strcmp must never see a null pointer.
    if (resourceNameUTF8 == nullptr)
        return nullptr;

    for (int i = 0; i < namedResourceListSize; ++i)
        if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)
            return originalFilenames[i];

    return nullptr;
}
}
")
