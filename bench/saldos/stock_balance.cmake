target_link_libraries(${nome} PRIVATE qv_registers qv_schema)
