# SPDX-FileCopyrightText: 2026 the lpt1io developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails the configuration when a target would link Qt's GUI or widgets, directly or through any
# library it links. A static library links nothing itself, so a wrong link would only show in
# the executables that use it: this walks the link interface instead, once every directory has
# been read.

function(_lpt_find_qt_gui target chain visited_var)
    if(NOT TARGET ${target})
        if(target MATCHES "Qt6?(Gui|Widgets)")
            message(FATAL_ERROR "${chain} links ${target}")
        endif()
        return()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    if(target IN_LIST ${visited_var})
        return()
    endif()
    list(APPEND ${visited_var} ${target})
    set(${visited_var} ${${visited_var}} PARENT_SCOPE)
    if(target MATCHES "^Qt6::(Gui|Widgets)")
        message(FATAL_ERROR "${chain} links ${target}, which must never run before the drop")
    endif()
    set(links)
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(value ${target} ${property})
        if(value)
            list(APPEND links ${value})
        endif()
    endforeach()
    foreach(link IN LISTS links)
        # Generator expressions ($<LINK_ONLY:...> and the like): every name inside counts.
        string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" names "${link}")
        foreach(name IN LISTS names)
            if(TARGET ${name} OR name MATCHES "Qt6?(Gui|Widgets)")
                _lpt_find_qt_gui(${name} "${chain} -> ${name}" ${visited_var})
                set(${visited_var} ${${visited_var}} PARENT_SCOPE)
            endif()
        endforeach()
    endforeach()
endfunction()

function(_lpt_require_no_qt_gui_now target)
    set(visited)
    _lpt_find_qt_gui(${target} ${target} visited)
endfunction()

function(require_no_qt_gui target)
    # A deferred call reads its variables when it runs, so the name is written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
                                             CALL _lpt_require_no_qt_gui_now ${target})")
endfunction()
