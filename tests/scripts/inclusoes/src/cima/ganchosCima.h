/*
 * Declares gancho(), called by janela() and included from two baixo sources.
 */
#pragma once
int gancho();
