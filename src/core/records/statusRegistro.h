#pragma once

// The "status" column of register rows. A removed row stays in the table (so the removal
// travels to the other machines like any change) and no list shows it.
inline constexpr int kStatusExcluido = -2;
inline constexpr int kStatusInativo = 0;
inline constexpr int kStatusAtivo = 1;

// How a search window is opened (its modoPesquisa).
inline constexpr int kModoPesquisaCadastro = 0; // the register: new, edit, remove, print
inline constexpr int kModoPesquisaSelecao = 1;  // a picker: the chosen row's id in itemSelecionado
