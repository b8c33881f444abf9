# A small tree for the include-closure check: lib_cima links lib_baixo, its windows both.
set(QV_ALVOS lib_baixo lib_cima lib_cima_windows)
set(QV_FONTES_lib_baixo baixo/baixo.cpp baixo/usaCima.cpp baixo/relativo.cpp baixo/angulares.cpp)
set(QV_FECHO_lib_baixo lib_baixo)
set(QV_FONTES_lib_cima cima/cima.cpp)
set(QV_FECHO_lib_cima lib_cima lib_baixo)
set(QV_FONTES_lib_cima_windows cima/windows/janelaCima.cpp)
set(QV_FECHO_lib_cima_windows lib_cima_windows lib_cima lib_baixo)
