target_link_libraries(tab_screen PRIVATE qv_sales_windows qv_schema Qt6::Widgets)
