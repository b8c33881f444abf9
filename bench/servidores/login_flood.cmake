target_link_libraries(${nome} PRIVATE qv_servers_zambrel qv_servers_velmora qv_schema)
