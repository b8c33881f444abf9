#pragma once
#include <QString>

// An amount of money in words, in Brazilian Portuguese (reais and centavos), as receipts,
// promissory notes and booklets print it: 1.000 is "mil reais", 1.001 "mil e um reais",
// 1.000.000 "um milhão de reais", 2,50 "dois reais e cinquenta centavos", 0,50 "cinquenta
// centavos". Groups of three digits are joined by "e" before the last one when it is below a
// hundred or a round hundred ("mil e duzentos"), by a blank after "mil" and by a comma after
// the larger scales otherwise. The amount is taken to the cent; 0 is "zero"; a negative amount
// reads "menos ..."; from a quadrillion on the text is "Erro: valor superior a 999 trilhões.".
QString funcaoMoedaExtenso(double valor);
