-- The SH (sales history) sample schema as its creation script builds it:
-- dimension tables with named NOT NULL columns, keys added RELY ENABLE
-- VALIDATE over unique indexes, fact tables partitioned by time whose foreign
-- keys come in one ALTER TABLE each, bitmap indexes and a summary view.

CREATE TABLE times
    ( time_id                 DATE
    , day_name                VARCHAR2(9)   CONSTRAINT tim_day_name_nn NOT NULL
    , day_number_in_week      NUMBER(1)     CONSTRAINT tim_day_in_week_nn NOT NULL
    , day_number_in_month     NUMBER(2)     CONSTRAINT tim_day_in_month_nn NOT NULL
    , calendar_week_number    NUMBER(2)     CONSTRAINT tim_cal_week_nn NOT NULL
    , calendar_month_number   NUMBER(2)     CONSTRAINT tim_cal_month_number_nn NOT NULL
    , calendar_month_desc     VARCHAR2(8)   CONSTRAINT tim_cal_month_desc_nn NOT NULL
    , calendar_month_name     VARCHAR2(9)   CONSTRAINT tim_cal_month_name_nn NOT NULL
    , calendar_quarter_desc   CHAR(7)       CONSTRAINT tim_cal_quarter_desc_nn NOT NULL
    , calendar_year           NUMBER(4)     CONSTRAINT tim_cal_year_nn NOT NULL
    , end_of_cal_month        DATE          CONSTRAINT tim_end_of_cal_month_nn NOT NULL
    )
PCTFREE 5;

CREATE UNIQUE INDEX time_pk
ON times (time_id) ;

ALTER TABLE times
ADD ( CONSTRAINT time_pk
      PRIMARY KEY (time_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE channels
    ( channel_id       NUMBER        CONSTRAINT chan_id_nn NOT NULL
    , channel_desc     VARCHAR2(20)  CONSTRAINT chan_desc_nn NOT NULL
    , channel_class    VARCHAR2(20)  CONSTRAINT chan_class_nn NOT NULL
    , channel_class_id NUMBER        CONSTRAINT chan_class_id_nn NOT NULL
    , channel_total    VARCHAR2(13)  CONSTRAINT chan_total_nn NOT NULL
    , channel_total_id NUMBER        CONSTRAINT chan_total_id_nn NOT NULL
    ) ;

CREATE UNIQUE INDEX chan_pk
ON channels (channel_id) ;

ALTER TABLE channels
ADD ( CONSTRAINT chan_pk
      PRIMARY KEY (channel_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE promotions
    ( promo_id             NUMBER(6)     CONSTRAINT promo_id_nn NOT NULL
    , promo_name           VARCHAR2(30)  CONSTRAINT promo_name_nn NOT NULL
    , promo_subcategory    VARCHAR2(30)  CONSTRAINT promo_subcat_nn NOT NULL
    , promo_category       VARCHAR2(30)  CONSTRAINT promo_cat_nn NOT NULL
    , promo_cost           NUMBER(10,2)  CONSTRAINT promo_cost_nn NOT NULL
    , promo_begin_date     DATE          CONSTRAINT promo_begin_date_nn NOT NULL
    , promo_end_date       DATE          CONSTRAINT promo_end_date_nn NOT NULL
    , promo_total          VARCHAR2(15)  CONSTRAINT promo_total_nn NOT NULL
    , promo_total_id       NUMBER        CONSTRAINT promo_total_id_nn NOT NULL
    ) ;

CREATE UNIQUE INDEX promo_pk
ON promotions (promo_id) ;

ALTER TABLE promotions
ADD ( CONSTRAINT promo_pk
      PRIMARY KEY (promo_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE countries
    ( country_id          NUMBER        CONSTRAINT country_country_id_nn NOT NULL
    , country_iso_code    CHAR(2)       CONSTRAINT country_iso_code_nn NOT NULL
    , country_name        VARCHAR2(40)  CONSTRAINT country_country_name_nn NOT NULL
    , country_subregion   VARCHAR2(30)  CONSTRAINT country_subregion_nn NOT NULL
    , country_region      VARCHAR2(20)  CONSTRAINT country_region_nn NOT NULL
    , country_total       VARCHAR2(11)  CONSTRAINT country_total_nn NOT NULL
    , CONSTRAINT countries_pk PRIMARY KEY (country_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE customers
    ( cust_id                NUMBER        CONSTRAINT customer_id_nn NOT NULL
    , cust_first_name        VARCHAR2(20)  CONSTRAINT customer_fname_nn NOT NULL
    , cust_last_name         VARCHAR2(40)  CONSTRAINT customer_lname_nn NOT NULL
    , cust_gender            CHAR(1)       CONSTRAINT customer_gender_nn NOT NULL
    , cust_year_of_birth     NUMBER(4)     CONSTRAINT customer_yob_nn NOT NULL
    , cust_marital_status    VARCHAR2(20)
    , cust_street_address    VARCHAR2(40)  CONSTRAINT customer_st_addr_nn NOT NULL
    , cust_postal_code       VARCHAR2(10)  CONSTRAINT customer_pcode_nn NOT NULL
    , cust_city              VARCHAR2(30)  CONSTRAINT customer_city_nn NOT NULL
    , cust_state_province    VARCHAR2(40)  CONSTRAINT customer_state_province_nn NOT NULL
    , country_id             NUMBER        CONSTRAINT customer_country_id_nn NOT NULL
    , cust_credit_limit      NUMBER
    , cust_email             VARCHAR2(50)
    ) ;

CREATE UNIQUE INDEX customers_pk
ON customers (cust_id) ;

ALTER TABLE customers
ADD ( CONSTRAINT customers_pk
      PRIMARY KEY (cust_id) RELY ENABLE VALIDATE
    ) ;

ALTER TABLE customers
ADD ( CONSTRAINT customers_country_fk
      FOREIGN KEY (country_id) REFERENCES countries (country_id)
      RELY ENABLE VALIDATE
    ) ;

CREATE TABLE products
    ( prod_id                NUMBER(6)      CONSTRAINT products_prod_id_nn NOT NULL
    , prod_name              VARCHAR2(50)   CONSTRAINT products_prod_name_nn NOT NULL
    , prod_desc              VARCHAR2(4000) CONSTRAINT products_prod_desc_nn NOT NULL
    , prod_subcategory       VARCHAR2(50)   CONSTRAINT products_prod_subcat_nn NOT NULL
    , prod_category          VARCHAR2(50)   CONSTRAINT products_prod_cat_nn NOT NULL
    , prod_list_price        NUMBER(8,2)    CONSTRAINT products_prod_list_price_nn NOT NULL
    , prod_min_price         NUMBER(8,2)    CONSTRAINT products_prod_min_price_nn NOT NULL
    , prod_status            VARCHAR2(20)   CONSTRAINT products_prod_status_nn NOT NULL
    , prod_valid             VARCHAR2(1)
    ) ;

CREATE UNIQUE INDEX products_pk
ON products (prod_id) ;

ALTER TABLE products
ADD ( CONSTRAINT products_pk
      PRIMARY KEY (prod_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE sales
    ( prod_id        NUMBER        CONSTRAINT sales_product_nn NOT NULL
    , cust_id        NUMBER        CONSTRAINT sales_customer_nn NOT NULL
    , time_id        DATE          CONSTRAINT sales_time_nn NOT NULL
    , channel_id     NUMBER        CONSTRAINT sales_channel_nn NOT NULL
    , promo_id       NUMBER        CONSTRAINT sales_promo_nn NOT NULL
    , quantity_sold  NUMBER(10,2)  CONSTRAINT sales_quantity_nn NOT NULL
    , amount_sold    NUMBER(10,2)  CONSTRAINT sales_amount_nn NOT NULL
    )
    PCTFREE 5 NOLOGGING NOCOMPRESS
    PARTITION BY RANGE (time_id)
    ( PARTITION sales_1998 VALUES LESS THAN (TO_DATE('01-JAN-1999','DD-MON-YYYY'))
    , PARTITION sales_1999 VALUES LESS THAN (TO_DATE('01-JAN-2000','DD-MON-YYYY'))
    , PARTITION sales_future VALUES LESS THAN (MAXVALUE)
    ) ;

CREATE BITMAP INDEX sales_prod_bix
ON sales (prod_id)
LOCAL NOLOGGING COMPUTE STATISTICS ;

CREATE BITMAP INDEX sales_cust_bix
ON sales (cust_id)
LOCAL NOLOGGING COMPUTE STATISTICS ;

CREATE BITMAP INDEX sales_time_bix
ON sales (time_id)
LOCAL NOLOGGING COMPUTE STATISTICS ;

ALTER TABLE sales
ADD ( CONSTRAINT sales_product_fk
      FOREIGN KEY (prod_id) REFERENCES products (prod_id) RELY ENABLE VALIDATE
    , CONSTRAINT sales_customer_fk
      FOREIGN KEY (cust_id) REFERENCES customers (cust_id) RELY ENABLE VALIDATE
    , CONSTRAINT sales_time_fk
      FOREIGN KEY (time_id) REFERENCES times (time_id) RELY ENABLE VALIDATE
    , CONSTRAINT sales_channel_fk
      FOREIGN KEY (channel_id) REFERENCES channels (channel_id) RELY ENABLE VALIDATE
    , CONSTRAINT sales_promo_fk
      FOREIGN KEY (promo_id) REFERENCES promotions (promo_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE costs
    ( prod_id        NUMBER        CONSTRAINT costs_product_nn NOT NULL
    , time_id        DATE          CONSTRAINT costs_time_nn NOT NULL
    , promo_id       NUMBER        CONSTRAINT costs_promo_nn NOT NULL
    , channel_id     NUMBER        CONSTRAINT costs_channel_nn NOT NULL
    , unit_cost      NUMBER(10,2)  CONSTRAINT costs_unit_cost_nn NOT NULL
    , unit_price     NUMBER(10,2)  CONSTRAINT costs_unit_price_nn NOT NULL
    )
    PCTFREE 5 NOLOGGING NOCOMPRESS
    PARTITION BY RANGE (time_id)
    ( PARTITION costs_1998 VALUES LESS THAN (TO_DATE('01-JAN-1999','DD-MON-YYYY'))
    , PARTITION costs_future VALUES LESS THAN (MAXVALUE)
    ) ;

CREATE BITMAP INDEX costs_prod_bix
ON costs (prod_id)
LOCAL NOLOGGING COMPUTE STATISTICS ;

ALTER TABLE costs
ADD ( CONSTRAINT costs_product_fk
      FOREIGN KEY (prod_id) REFERENCES products (prod_id) RELY ENABLE VALIDATE
    , CONSTRAINT costs_time_fk
      FOREIGN KEY (time_id) REFERENCES times (time_id) RELY ENABLE VALIDATE
    , CONSTRAINT costs_promo_fk
      FOREIGN KEY (promo_id) REFERENCES promotions (promo_id) RELY ENABLE VALIDATE
    , CONSTRAINT costs_channel_fk
      FOREIGN KEY (channel_id) REFERENCES channels (channel_id) RELY ENABLE VALIDATE
    ) ;

CREATE TABLE supplementary_demographics
    ( cust_id                 NUMBER        NOT NULL
    , education               VARCHAR2(21)
    , occupation              VARCHAR2(21)
    , household_size          VARCHAR2(21)
    , yrs_residence           NUMBER
    , affinity_card           NUMBER(10)
    , comments                VARCHAR2(4000)
    , CONSTRAINT supp_demo_pk PRIMARY KEY (cust_id)
    ) ;

CREATE MATERIALIZED VIEW cal_month_sales_mv
  PCTFREE 0 STORAGE (INITIAL 8K)
  BUILD IMMEDIATE
  REFRESH FORCE
  ENABLE QUERY REWRITE
AS
SELECT   t.calendar_month_desc
,        SUM(s.amount_sold) AS dollars
FROM     sales s
,        times t
WHERE    s.time_id = t.time_id
GROUP BY t.calendar_month_desc;

COMMENT ON TABLE sales IS 'facts table, without a primary key; all rows are uniquely identified by the combination of all foreign keys';
COMMENT ON COLUMN sales.amount_sold IS 'invoiced amount to the customer';

INSERT INTO times VALUES (TO_DATE('1998-01-10', 'YYYY-MM-DD'), 'Saturday', 6, 10, 2, 1, '1998-01', 'January', '1998-01', 1998, TO_DATE('1998-01-31', 'YYYY-MM-DD'));
INSERT INTO channels VALUES (3, 'Direct Sales', 'Direct', 12, 'Channel total', 1);
INSERT INTO promotions VALUES (999, 'NO PROMOTION #', 'NO PROMOTION', 'NO PROMOTION', 0, TO_DATE('1998-01-01', 'YYYY-MM-DD'), TO_DATE('9999-01-01', 'YYYY-MM-DD'), 'Promotion total', 1);
INSERT INTO countries VALUES (52790, 'US', 'United States of America', 'Northern America', 'Americas', 'World total');
INSERT INTO customers VALUES (2, 'Anne', 'Koch', 'F', 1970, NULL, '37 East Sixth Street', '72059', 'Little Rock', 'AR', 52790, 1500, 'Koch@company.example.com');
INSERT INTO products VALUES (13, '5MP Telephoto Digital Camera', '5MP Telephoto Digital Camera', 'Cameras', 'Photo', 899.99, 899.99, 'STATUS', 'A');
INSERT INTO sales VALUES (13, 2, TO_DATE('1998-01-10', 'YYYY-MM-DD'), 3, 999, 1, 1232.16);
INSERT INTO costs VALUES (13, TO_DATE('1998-01-10', 'YYYY-MM-DD'), 999, 3, 783.03, 1205.99);
COMMIT;
