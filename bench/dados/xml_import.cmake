target_link_libraries(${nome} PRIVATE qv_importacoes qv_schema)
target_compile_definitions(${nome} PRIVATE QV_DADOS_TESTES_IMPORTACOES="${CMAKE_SOURCE_DIR}/tests/sync/importacoes/dados")
