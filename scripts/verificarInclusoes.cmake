# No source includes a header of a library outside the libraries it links (its own, and those
# it links, directly or not). Every library shares one include folder (src/), so the compiler
# would take such an include and the link would hold only while the header stays inline: this
# is what keeps the libraries depending one way.
#
#   cmake -DMANIFESTO=<file> -DRAIZ=<src folder> -P scripts/verificarInclusoes.cmake
#
# The manifest (written by the configuration, see CMakeLists.txt) sets QV_ALVOS, the targets of
# src/, and for each target t: QV_FONTES_<t>, its .cpp files relative to RAIZ, and QV_FECHO_<t>,
# the targets it links, itself among them.
#
# A .cpp belongs to the targets that build it; a header to those that build the .cpp of its name
# beside it, else to the targets that build any .cpp of its folder, else of the folders below it
# (an area's own hooks, sales/ganchosVendas.h), else of the nearest folder above. An include,
# quoted or in angle brackets, is looked up under RAIZ, a quoted one then beside the including
# file, and taken with its "../" and "./" resolved; one found in neither (a system or generated
# header) is not checked. Ends with an error naming each include out of place.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFESTO OR NOT RAIZ)
  message(FATAL_ERROR "uso: cmake -DMANIFESTO=<arquivo> -DRAIZ=<pasta src> -P verificarInclusoes.cmake")
endif()
include(${MANIFESTO})

foreach(alvo IN LISTS QV_ALVOS)
  foreach(fonte IN LISTS QV_FONTES_${alvo})
    list(APPEND "QV_DONO_${fonte}" ${alvo})
    get_filename_component(pasta "${fonte}" DIRECTORY)
    list(APPEND "QV_PASTA_${pasta}" ${alvo})
    list(REMOVE_DUPLICATES "QV_PASTA_${pasta}")
    while(NOT pasta STREQUAL "")
      get_filename_component(pasta "${pasta}" DIRECTORY)
      list(APPEND "QV_ABAIXO_${pasta}" ${alvo})
      list(REMOVE_DUPLICATES "QV_ABAIXO_${pasta}")
    endwhile()
  endforeach()
endforeach()

# The targets a file belongs to, into the variable named by saida.
function(donos arquivo saida)
  if(DEFINED "QV_DONO_${arquivo}")
    set(${saida} ${QV_DONO_${arquivo}} PARENT_SCOPE)
    return()
  endif()
  if(arquivo MATCHES "\\.cpp$")
    set(${saida} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\\.[^./]*$" ".cpp" irmao "${arquivo}")
  if(DEFINED "QV_DONO_${irmao}")
    set(${saida} ${QV_DONO_${irmao}} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(pasta "${arquivo}" DIRECTORY)
  if(NOT DEFINED "QV_PASTA_${pasta}" AND NOT pasta STREQUAL "" AND DEFINED "QV_ABAIXO_${pasta}")
    set(${saida} ${QV_ABAIXO_${pasta}} PARENT_SCOPE)
    return()
  endif()
  while(TRUE)
    if(DEFINED "QV_PASTA_${pasta}")
      set(${saida} ${QV_PASTA_${pasta}} PARENT_SCOPE)
      return()
    endif()
    if(pasta STREQUAL "")
      break()
    endif()
    get_filename_component(pasta "${pasta}" DIRECTORY)
  endwhile()
  set(${saida} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE arquivos RELATIVE ${RAIZ} ${RAIZ}/*.cpp ${RAIZ}/*.h)
list(SORT arquivos)
set(faltas "")
foreach(arquivo IN LISTS arquivos)
  donos("${arquivo}" deste)
  if(NOT deste)
    continue()
  endif()
  get_filename_component(pasta "${arquivo}" DIRECTORY)
  file(STRINGS ${RAIZ}/${arquivo} linhas REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(linha IN LISTS linhas)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1" forma "${linha}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\2" incluido "${linha}")
    if(EXISTS ${RAIZ}/${incluido})
      set(caminho "${incluido}")
    elseif(forma STREQUAL "\"" AND NOT pasta STREQUAL "" AND EXISTS ${RAIZ}/${pasta}/${incluido})
      set(caminho "${pasta}/${incluido}")
    else()
      continue()
    endif()
    # "a/../b.h" is b.h; a path that leaves RAIZ is no header of ours.
    cmake_path(NORMAL_PATH caminho)
    if(caminho MATCHES "^\\.\\./" OR caminho STREQUAL "..")
      continue()
    endif()
    donos("${caminho}" daquele)
    if(NOT daquele)
      continue()
    endif()
    foreach(alvo IN LISTS deste)
      set(alcancado FALSE)
      foreach(outro IN LISTS daquele)
        if(outro IN_LIST QV_FECHO_${alvo})
          set(alcancado TRUE)
          break()
        endif()
      endforeach()
      if(NOT alcancado)
        list(JOIN daquele ", " nomes)
        string(APPEND faltas "\n  ${arquivo} (${alvo}) inclui ${caminho} (${nomes}), fora das bibliotecas que ${alvo} liga")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faltas)
  message(FATAL_ERROR "Inclusões fora do fecho de ligação:${faltas}\n"
                      "Um gancho é declarado por quem o chama e preenchido pelo programa (apps/quorvel/ligarJanelas.cpp) "
                      "ou por quem oferece o comportamento, sem incluir o cabeçalho de uma biblioteca que não liga.")
endif()
list(LENGTH arquivos n)
message(STATUS "Inclusões dentro do fecho de ligação: ${n} arquivos")
