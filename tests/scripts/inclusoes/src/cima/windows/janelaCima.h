/*
 * Declares janela(); angulares.cpp and compartilhado.h include it from the lower library.
 */
#pragma once
int janela();
