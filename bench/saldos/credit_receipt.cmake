target_link_libraries(${nome} PRIVATE qv_finance qv_schema)
