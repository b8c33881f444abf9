target_link_libraries(${nome} PRIVATE qv_finance qv_registers qv_schema)
