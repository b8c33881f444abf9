#pragma once

// The farm module's windows in the main menu (animals, groups, batches, incubations) and the
// animal picker that the sale line dialog offers for a production line's origin.
void registrarJanelasFazenda();
