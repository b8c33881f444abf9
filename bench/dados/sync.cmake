target_link_libraries(${nome} PRIVATE qv_sync qv_schema)
add_dependencies(${nome} quorvel-peer-consulta quorvel-peer-identidade)
