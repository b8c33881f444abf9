target_link_libraries(sale_open PRIVATE qv_sales_windows qv_schema Qt6::Widgets)
