target_link_libraries(${nome} PRIVATE qv_schema)
