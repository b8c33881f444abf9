target_link_libraries(${nome} PRIVATE qv_servers_zambrel qv_schema)
