target_link_libraries(${nome} PRIVATE qv_fiscal qv_schema)
